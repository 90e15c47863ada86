#pragma once
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/ui/Image.h"

namespace engine {
class Text;
}

namespace OrvandiLib::UI {

// The separators numbers are shown with. Current() follows the player's locale (LC_ALL, LC_NUMERIC, LANG);
// without one the grouping is "," and the decimal point ".".
struct NumberCulture {
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";

    static const NumberCulture& Current();
    static NumberCulture ForLocaleName(const std::string& localeName);
};

// Composite formatting as designers write it in text fields: "{0}", "{1:N0}", "{0:F1} / {1:0}", "{0:P0}",
// with "{{" and "}}" for braces and an optional ",width" alignment. Standard specifiers N, F, D, P, E and G
// (with a precision), custom patterns of 0 # . , % and literal text; an empty specifier prints the shortest
// text that reads back as the same float. A placeholder with no argument is left as written.
std::string FormatComposite(const std::string& format, const std::vector<double>& args,
                            const NumberCulture& culture = NumberCulture::Current());
// One value with one specifier ("N0", "F2", "" …).
std::string FormatNumber(double value, const std::string& specifier,
                         const NumberCulture& culture = NumberCulture::Current());

// A fill bar: the boost meter, the score bar, the life bar. The bar's value over its maximum shows either as
// the fill amount of a filled image or by pulling in the far edge of a stretched one; an optional label
// shows the numbers. SetValue only stores: the bar redraws in its own frame step.
class ProgressBar : public engine::Behaviour {
public:
    enum class FillMode { Fill = 0, Stretch = 1 };

    engine::Ref<engine::Image> fillBar;
    float value = 0.0f;
    float maxValue = 100.0f;
    FillMode fillMode = FillMode::Fill;
    engine::Image::Type fillingImageType = engine::Image::Type::Simple;
    bool vertical = false;
    engine::Ref<engine::Text> textValue;
    std::string textFormat;

    void SetValue(float newValue, float newMaxValue);

    // Applies value and maxValue to the fill image and the label now.
    void Refresh();
    void Update() override;

    static void Reflect(engine::TypeBuilder<ProgressBar>& t);
};

}  // namespace OrvandiLib::UI

#include "engine/reflect/FieldCodec.h"
BRAMBLIX_ENUM_NAMES(OrvandiLib::UI::ProgressBar::FillMode, "Fill", "Stretch");
