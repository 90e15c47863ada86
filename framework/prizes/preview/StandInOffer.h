#pragma once
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"

namespace OrvandiLib::Prizes {

class ComposedButton;

// Plays the part of a rewarded offer in the preview: the buttons it serves wait secondsToReady seconds of
// real time from each Restart (and from the start) before the offer is ready.
class StandInOffer final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<StandInOffer>& t);

    float secondsToReady = 3.0f;

    // Makes these buttons wait for the offer (a fresh popup's buttons, for instance).
    void Serve(ComposedButton* button);
    void Restart();
    bool ready() const { return ready_; }

    void Start() override;

private:
    engine::Routine BecomeReady();

    std::vector<engine::Ref<ComposedButton>> served_;
    engine::RoutineHandle waiting_;
    bool ready_ = false;
};

}  // namespace OrvandiLib::Prizes
