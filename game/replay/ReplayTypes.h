/*
 * Declares the one call that registers the replay types with the engine.
 */
#pragma once

void RegisterReplayTypes();
