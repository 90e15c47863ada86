#include "game/vehicle/VehicleTypes.h"

#include "engine/reflect/Reflect.h"
#include "framework/utils/CollisionEventForwarder.h"
#include "game/vehicle/AttachPosition.h"
#include "game/vehicle/Car.h"
#include "game/vehicle/CarKeyboardDriver.h"
#include "game/vehicle/HingeConnect.h"
#include "game/vehicle/StandingBody.h"
#include "game/vehicle/Wheel.h"

void RegisterVehicleTypes() {
    // The car's driver carries the contact forwarder; registering it here keeps the car loadable even where
    // the framework's own registration has not listed it.
    engine::RegisterType<OrvandiLib::Utils::CollisionEventForwarder>();
    engine::RegisterType<Car>();
    engine::RegisterType<Wheel>();
    engine::RegisterType<HingeConnect>();
    engine::RegisterType<StandingBody>();
    engine::RegisterType<AttachPosition>();
    engine::RegisterType<CarKeyboardDriver>();
}
