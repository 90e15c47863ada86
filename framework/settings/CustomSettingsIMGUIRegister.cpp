/*
 * Keeps one header number per settings class in a map made on first use.
 */
#include "framework/settings/CustomSettingsIMGUIRegister.h"

namespace OrvandiLib::Editor {

std::unordered_map<std::type_index, int>& CustomSettingsIMGUIRegister::selectedHeader() {
    static std::unordered_map<std::type_index, int> map;
    return map;
}

// A class that was never set reads as 0, and asking adds no entry.
int CustomSettingsIMGUIRegister::SelectedHeader(std::type_index settingsClass) {
    auto it = selectedHeader().find(settingsClass);
    return it == selectedHeader().end() ? 0 : it->second;
}

void CustomSettingsIMGUIRegister::SetSelectedHeader(std::type_index settingsClass, int header) {
    selectedHeader()[settingsClass] = header;
}

}  // namespace OrvandiLib::Editor
