/*
 * Counts one kind of result while the level runs. Start takes the baselines (best result, ball
 * position, start line, crates present), then each Update recounts and refreshes the display.
 * Finish takes a last count, freezes it and stores a new best; after that Update does nothing.
 */
#include "game/level/Minigame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/level/GameManager.h"
#include "game/props/BreakableBox.h"
#include "game/vehicle/Car.h"

void Minigame::Reflect(engine::TypeBuilder<Minigame>& t) {
    t.Field("kind", &Minigame::kind)
        .Field("title", &Minigame::title)
        .Field("bestKey", &Minigame::bestKey)
        .Field("resultText", &Minigame::resultText)
        .Field("label", &Minigame::label)
        .Field("unit", &Minigame::unit)
        .Field("bestLabel", &Minigame::bestLabel)
        .Field("ball", &Minigame::ball)
        .Field("goalMin", &Minigame::goalMin)
        .Field("goalMax", &Minigame::goalMax);
}

// Start reads and Finish writes under this key, so it must come out the same at both times. In a
// scene named "Beach" without a key it is "MinigameBest_Beach".
std::string Minigame::PrefsKey() const {
    // Without an authored key the scene's name keeps minigames apart.
    return bestKey.empty() ? "MinigameBest_" + engine::SceneManager::activeSceneName() : bestKey;
}

void Minigame::Start() {
    // 0 stands for no best result yet, and PopupTitle then leaves it out.
    best_ = engine::PlayerPrefs::GetInt(PrefsKey(), 0);
    if (ball) ballStart_ = ball->position();
    if (kind == Kind::Goals && !ball) {
        engine::Log::Error("Minigame on " + gameObject()->path() + ": ball is not set; no goal can be scored");
    }
    GameManager* level = GetComponent<GameManager>();
    if (level && level->car && level->car->chassi) startX_ = level->car->chassi->position().x;
    // Crates are counted by how many of those at the start are gone.
    for (BreakableBox* box : engine::FindObjectsOfType<BreakableBox>()) crates_.emplace_back(box);
    Show();
}

void Minigame::Update() {
    if (finished_) return;
    Count();
    Show();
}

void Minigame::Count() {
    switch (kind) {
        case Kind::Goals: {
            if (!ball) return;
            const engine::Vector2 p = ball->position();
            // The edges belong to the goal: a ball exactly on goalMin or goalMax scores.
            if (p.x < goalMin.x || p.x > goalMax.x || p.y < goalMin.y || p.y > goalMax.y) return;
            ++result_;
            engine::Trace::Write("minigame", {{"goal", result_}});
            // Moving the ball out of the box makes a goal count once instead of again on the next
            // frame. Its speed and spin are cleared so that the shot does not carry on from the
            // start position.
            ball->SetPosition(ballStart_);
            ball->SetVelocity({0.0f, 0.0f});
            ball->SetAngularVelocity(0.0f);
            return;
        }
        case Kind::Distance: {
            GameManager* level = GetComponent<GameManager>();
            if (!level || !level->car || !level->car->chassi) return;
            // The furthest point counts: backing up loses nothing already driven.
            furthest_ = std::max(furthest_, level->car->chassi->position().x - startX_);
            // Whole metres only: from a start at 10, reaching 52.7 gives 42, and driving back to
            // 30 leaves it at 42. It cannot go below 0, because furthest_ starts there.
            result_ = static_cast<int>(std::floor(furthest_));
            return;
        }
        case Kind::Crates: {
            // Broken crates destroy themselves; their references read as null.
            result_ = static_cast<int>(std::count_if(crates_.begin(), crates_.end(),
                                                     [](const engine::Ref<BreakableBox>& box) { return !box; }));
            return;
        }
    }
}

void Minigame::Show() {
    // Rewrites the text only when the count changes. shown_ starts at -1, so the first call writes
    // even a 0.
    if (result_ == shown_) return;
    shown_ = result_;
    engine::Text* text = resultText.get();
    if (!text) return;
    text->SetText(label + std::to_string(result_) + unit);
}

std::string Minigame::PopupTitle() const {
    // The best result in a smaller size beside the name: the title line has room for little more.
    if (best_ <= 0) return title;
    return title + " <size=26>" + bestLabel + ": " + std::to_string(best_) + unit + "</size>";
}

int Minigame::Finish() {
    // A repeated call returns the same result and saves nothing again.
    if (finished_) return result_;
    // Picks up what happened since the last Update; it must come before the result is compared.
    Count();
    finished_ = true;
    // A tie is no record, and a result of 0 is never stored.
    const bool record = result_ > best_;
    if (record) {
        best_ = result_;
        engine::PlayerPrefs::SetInt(PrefsKey(), best_);
        engine::PlayerPrefs::Save();
    }
    engine::Trace::Write("minigame_end", {{"result", result_}, {"best", best_}, {"record", record}});
    // Forces Show to write the text again even if the count has not changed.
    shown_ = -1;
    Show();
    return result_;
}
