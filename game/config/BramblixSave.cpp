/*
 * Builds the game's save record, either empty or by moving in a plain framework record.
 */
#include "game/config/BramblixSave.h"

#include <utility>

#include "framework/saving/ComposedLevelDataList.h"

BramblixSave::BramblixSave() = default;

BramblixSave::BramblixSave(OrvandiLib::Saving::SaveGame&& record) {
    static_cast<OrvandiLib::Saving::SaveGame&>(*this) = std::move(record);
}
