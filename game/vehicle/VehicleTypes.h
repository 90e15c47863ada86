#pragma once

// Registers the car and its helper components.
void RegisterVehicleTypes();
