#pragma once
#include <typeindex>
#include <unordered_map>

namespace OrvandiLib::Editor {

// The settings window's memory of which header tab was last open for each settings class. Editor tooling
// fills and reads it; the game never does.
class CustomSettingsIMGUIRegister {
public:
    static int SelectedHeader(std::type_index settingsClass);
    static void SetSelectedHeader(std::type_index settingsClass, int header);

private:
    static std::unordered_map<std::type_index, int>& selectedHeader();
};

}  // namespace OrvandiLib::Editor
