#pragma once
#include <string>
#include <vector>

namespace OrvandiLib::Settings {

// Where a settings class keeps its default asset, and how the editor's settings window lists it. Only
// defaultPath is read at run time: a resource path without extension.
struct CustomSettingsAttribute {
    std::string label;
    std::vector<std::string> tags;
    std::string defaultPath;

    CustomSettingsAttribute(std::string label_, std::vector<std::string> tags_, std::string defaultPath_)
        : label(std::move(label_)), tags(std::move(tags_)), defaultPath(std::move(defaultPath_)) {}
};

// A button of the editor's settings window that runs a method of the settings class. The game never reads it.
struct SettingsButtonAttribute {
    std::string contextTitle;
    std::string headerContainer;

    SettingsButtonAttribute(std::string contextTitle_, std::string headerContainer_)
        : contextTitle(std::move(contextTitle_)), headerContainer(std::move(headerContainer_)) {}
};

// Everything a settings class tells the lookup and the editor about itself. Each settings class T offers
// `static const CustomSettingsClass<T>& SettingsClass();`.
template <class T>
struct CustomSettingsClass {
    // The first attribute's path is the one the lookup uses.
    std::vector<CustomSettingsAttribute> attributes;

    // Editor presentation: a header tab shown above a field, and fields edited with a slider.
    struct Header {
        std::string field;
        std::string header;
    };
    struct Slider {
        std::string field;
        float min;
        float max;
    };
    std::vector<Header> headers;
    std::vector<Slider> sliders;

    struct Button {
        SettingsButtonAttribute attribute;
        void (T::*method)();
    };
    std::vector<Button> buttons;
};

}  // namespace OrvandiLib::Settings
