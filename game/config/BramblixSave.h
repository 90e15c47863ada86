#pragma once
#include <string_view>

#include "framework/saving/SaveGame.h"

// The game's save record: the framework's record stored under the game's own class name.
class BramblixSave : public OrvandiLib::Saving::SaveGame {
public:
    static constexpr std::string_view kClassName = "BramblixSave";
    static constexpr std::string_view kLibrary = "Bramblix, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    BramblixSave();
    // Takes over the fields of a plain record (as read from its text form).
    explicit BramblixSave(OrvandiLib::Saving::SaveGame&& record);

    std::string_view StoredClassName() const override { return kClassName; }
    std::string_view StoredLibrary() const override { return kLibrary; }
};
