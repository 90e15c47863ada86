#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/assets/AssetDatabase.h"
#include "engine/reflect/ReflectFwd.h"
#include "framework/settings/CustomSettingsAttribute.h"

namespace OrvandiLib::Settings {

template <class T>
concept SettingsClass = requires {
    { T::SettingsClass().attributes.front().defaultPath };
};

// Base of the designers' settings assets. Code never keeps a reference to one: it asks the class for its
// default instance, which is loaded once from the resource path the class declares and then shared for the
// whole run. A missing asset is remembered as missing too: one load attempt per class and run.
class CustomSettingsObject : public engine::Asset {
public:
    static void Reflect(engine::TypeBuilder<CustomSettingsObject>& t);

    template <SettingsClass T>
    static std::shared_ptr<T> GetDefaultSettings() {
        auto& cache = DefaultSettings();
        auto it = cache.find(typeid(T));
        if (it == cache.end()) {
            std::shared_ptr<T> loaded = engine::Resources::Load<T>(T::SettingsClass().attributes.front().defaultPath);
            it = cache.emplace(typeid(T), loaded).first;
        }
        return std::static_pointer_cast<T>(it->second);
    }

    // Tests start every case with nothing loaded; the game never calls this.
    static void ForgetDefaultSettingsForTests();

    ~CustomSettingsObject() override = 0;

protected:
    CustomSettingsObject() = default;

private:
    // Keyed by the exact class, so a derived settings class has its own entry and path.
    static std::unordered_map<std::type_index, std::shared_ptr<CustomSettingsObject>>& DefaultSettings();
};

}  // namespace OrvandiLib::Settings
