/*
 * Turns the curves of animation clips into channels and writes a set of sampled numbers through
 * them. Bind gives each curve a channel index, using Resolve to find the object, component and
 * field address behind its name. SortApplyOrder then arranges the channels so that Apply can
 * gather the elements of one transform value into a single read and write. Apply reads its two
 * arrays by channel index, so an index from Bind holds until Clear, and binding a further clip
 * only appends.
 */
#include "engine/animation/AnimatedProperties.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// The suffix must match exactly, so "X", "xy" or an empty text gives -1. Colours answer only to
// their own letters: "b" is 2 for a colour and -1 for a vector.
int ElementOf(const std::string& suffix, bool colour) {
    static const char* xyzw[] = {"x", "y", "z", "w"};
    static const char* rgba[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        if (suffix == (colour ? rgba : xyzw)[i]) return i;
    }
    return -1;
}

const char* ElementNames(int width, bool colour) {
    if (colour) return "r, g, b and a";
    return width == 2 ? "x and y" : width == 3 ? "x, y and z" : "x, y, z and w";
}

// The requires tests let one body compile for vectors of 2, 3 and 4 numbers; writing an element
// the vector lacks does nothing.
template <class V>
void SetElement(V& v, int element, float value) {
    switch (element) {
        case 0: v.x = value; break;
        case 1: v.y = value; break;
        case 2:
            if constexpr (requires { v.z; }) v.z = value;
            break;
        case 3:
            if constexpr (requires { v.w; }) v.w = value;
            break;
        default: break;
    }
}

// Overload resolution prefers this plain function to the template for a Color.
void SetElement(Color& c, int element, float value) {
    switch (element) {
        case 0: c.r = value; break;
        case 1: c.g = value; break;
        case 2: c.b = value; break;
        case 3: c.a = value; break;
        default: break;
    }
}

// Whether the object and everything below it hold only renderers (and their transforms).
bool ShowsOnly(const GameObject& object) {
    // The casts accept derived classes too, so a subclass of Renderer passes. One other component
    // anywhere in the subtree makes the answer false.
    for (const auto& c : object.components()) {
        if (!dynamic_cast<const Transform*>(c.get()) && !dynamic_cast<const Renderer*>(c.get())) return false;
    }
    for (const auto& child : object.children()) {
        if (!ShowsOnly(*child)) return false;
    }
    return true;
}

}  // namespace

// Indices handed out by earlier Bind calls mean nothing after this, so the clips have to be bound
// again.
void AnimatedProperties::Clear() {
    visualCount_ = 0;
    channels_.clear();
    byName_.clear();
    applyOrder_.clear();
}

// Int channels are not stepped: they are interpolated like floats and rounded in WriteField. An
// index of -1, from a curve that did not bind, gives false.
bool AnimatedProperties::IsStepped(int channel) const {
    if (channel < 0 || static_cast<size_t>(channel) >= channels_.size()) return false;
    Target t = channels_[static_cast<size_t>(channel)].target;
    return t == Target::Active || t == Target::Bool;
}

// Tries "active", then the transform values, then "Component.field". On failure out may be half
// filled, so the caller must drop it.
std::string AnimatedProperties::Resolve(GameObject& object, const std::string& property, int element,
                                        Channel& out) const {
    out.object = &object;
    // A curve split from list or colour keys carries its element number, while one with
    // single-number keys carries -1 and must name the element in the property if there is one to
    // choose.
    const bool whole = element >= 0;
    if (property == "active") {
        if (whole) return "\"active\" takes single numbers as keys";
        out.target = Target::Active;
        return {};
    }
    // Splits at the first dot: "Lamp.tint.r" gives the head "Lamp" and the rest "tint.r". Without
    // a dot the head is the whole text and the rest is empty.
    const size_t dot = property.find('.');
    const std::string head = property.substr(0, dot);
    const std::string rest = dot == std::string::npos ? std::string{} : property.substr(dot + 1);

    if (head == "localPosition" || head == "localScale" || head == "localEulerAngles") {
        out.target = head == "localPosition" ? Target::LocalPosition
                     : head == "localScale"  ? Target::LocalScale
                                             : Target::LocalEuler;
        out.component = object.transform();
        if (rest.empty()) {
            // Each element is resolved as a curve of its own, so with 4-number keys only the
            // fourth, element 3, is turned away here.
            if (!whole || element > 2) return "name an element (\"" + head + ".x\") or give keys of 2 or 3 numbers";
            out.element = element;
            return {};
        }
        int e = ElementOf(rest, false);
        if (e < 0 || e > 2) return "the elements of " + head + " are x, y and z";
        if (whole) return "\"" + property + "\" takes single numbers as keys";
        out.element = e;
        return {};
    }

    if (rest.empty()) return "unknown property (expected \"Component.field\", a local transform value or \"active\")";
    const TypeInfo* type = TypeRegistry::Find(head);
    if (!type || !type->isComponent) return "no component type \"" + head + "\"";
    Component* component = object.GetComponent(type);
    if (!component) return "the object has no " + head;

    // The whole rest is tried as a field name first. Only if that fails is the part after the last
    // dot taken as an element, so "tint.r" becomes the field "tint" and the suffix "r".
    const FieldInfo* field = type->FindField(rest);
    std::string suffix;
    if (!field) {
        const size_t last = rest.rfind('.');
        if (last != std::string::npos) {
            field = type->FindField(rest.substr(0, last));
            suffix = rest.substr(last + 1);
        }
    }
    if (!field) return head + " has no field \"" + (suffix.empty() ? rest : rest.substr(0, rest.rfind('.'))) + "\"";

    // The address of the codec's operations table identifies the field's type. A width of 0 marks
    // a field with a single value. A new animatable type needs a branch here, a Target and a case
    // in WriteField.
    const FieldOps* ops = field->ops;
    int width = 0;
    bool colour = false;
    if (ops == &FieldCodec<float>::ops) {
        out.target = Target::Float;
    } else if (ops == &FieldCodec<int>::ops) {
        out.target = Target::Int;
    } else if (ops == &FieldCodec<bool>::ops) {
        out.target = Target::Bool;
    } else if (ops == &FieldCodec<Vector2>::ops) {
        out.target = Target::Vector2;
        width = 2;
    } else if (ops == &FieldCodec<Vector3>::ops) {
        out.target = Target::Vector3;
        width = 3;
    } else if (ops == &FieldCodec<Vector4>::ops) {
        out.target = Target::Vector4;
        width = 4;
    } else if (ops == &FieldCodec<Color>::ops) {
        out.target = Target::Colour;
        width = 4;
        colour = true;
    } else {
        return "a " + std::string(ops->kind) + " field cannot be animated";
    }

    if (width == 0) {
        if (!suffix.empty() || whole) return "the field is a single value";
    } else if (!suffix.empty()) {
        // The letter and the list keys would both choose the element, so the two together are
        // refused.
        if (whole) return "\"" + property + "\" takes single numbers as keys";
        element = ElementOf(suffix, colour);
        if (element < 0 || element >= width) {
            return std::string("the elements of the field are ") + ElementNames(width, colour);
        }
    } else if (!whole || element >= width) {
        // Keys may hold fewer numbers than the field: 3-number keys on a colour drive r, g and b
        // and leave a as it is.
        return "name an element of the field or give keys of up to " + std::to_string(width) + " numbers";
    }
    out.element = width == 0 ? -1 : element;
    out.component = component;
    // The address is worked out from the Object base, hence the cast before the call.
    out.field = field->address(static_cast<Object*>(component));
    return {};
}

// The result runs parallel to clip.curves. Calling this for several clips in turn adds to the same
// channels.
std::vector<int> AnimatedProperties::Bind(GameObject& root, const AnimationClip& clip, const std::string& label) {
    std::vector<int> result(clip.curves.size(), -1);
    const std::string clipName = clip.assetPath().empty() ? clip.name() : clip.assetPath();
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const AnimationClip::Curve& curve = clip.curves[i];
        // The element is part of the key, so the x and y curves split from one list key get
        // separate channels.
        std::string key = curve.path + '\n' + curve.property + '\n' + std::to_string(curve.element);
        if (auto it = byName_.find(key); it != byName_.end()) {
            result[i] = it->second;
            continue;
        }
        std::string where = "Animation clip \"" + clipName + "\" on \"" + label + "\": ";
        Transform* target = root.transform()->Find(curve.path);
        Channel channel;
        std::string problem;
        if (!target) {
            AnimationSystem::ReportOnce(LogLevel::Error, where + "no object \"" + curve.path + "\" below the animator");
        } else if (problem = Resolve(*target->gameObject(), curve.property, curve.element, channel); !problem.empty()) {
            std::string on = curve.path.empty() ? "" : " of \"" + curve.path + "\"";
            AnimationSystem::ReportOnce(LogLevel::Error,
                                        where + "cannot animate \"" + curve.property + "\"" + on + ": " + problem);
        } else {
            // Relies on the order of Target: the transform values and Active, which affect the
            // whole object, come before the field kinds.
            if (channel.target <= Target::Active) {
                // Tested once, while binding; the answer is stored in the channel.
                channel.visual = ShowsOnly(*target->gameObject());
            } else {
                channel.visual = dynamic_cast<Renderer*>(channel.component.get()) != nullptr;
            }
            if (channel.visual) ++visualCount_;
            channels_.push_back(std::move(channel));
            result[i] = static_cast<int>(channels_.size()) - 1;
        }
        // Failures are remembered too, so a later curve with the same name gets -1 without being
        // resolved again.
        byName_[key] = result[i];
    }
    SortApplyOrder();
    return result;
}

// Starts again from the plain channel order each time, since Bind may have added channels anywhere
// in the sorted sequence.
void AnimatedProperties::SortApplyOrder() {
    applyOrder_.resize(channels_.size());
    for (size_t i = 0; i < applyOrder_.size(); ++i) applyOrder_[i] = static_cast<int>(i);
    // Channels of one transform value sit side by side, so each transform is written once per kind.
    std::stable_sort(applyOrder_.begin(), applyOrder_.end(), [&](int a, int b) {
        const Channel& ca = channels_[static_cast<size_t>(a)];
        const Channel& cb = channels_[static_cast<size_t>(b)];
        bool ta = ca.target <= Target::LocalEuler;
        bool tb = cb.target <= Target::LocalEuler;
        if (ta != tb) return ta;
        // Channels that are not transform values compare as equal, and the stable sort keeps them
        // in the order they were bound.
        if (!ta) return false;
        Component* pa = ca.component.get();
        Component* pb = cb.component.get();
        // std::less gives a consistent order even for pointers to unrelated objects, which a bare
        // < does not promise. Which transform comes first does not matter, only that its channels
        // are neighbours.
        if (pa != pb) return std::less<Component*>()(pa, pb);
        return ca.target < cb.target;
    });
}

// Needs a live component, which Apply checks first. Ints round to the nearest, halves away from
// zero (2.5 becomes 3), and a bool is true only above 0.5. Transform values and Active fall to the
// default, as Apply handles them itself.
void AnimatedProperties::WriteField(const Channel& c, float value) const {
    void* f = c.field;
    switch (c.target) {
        case Target::Float: *static_cast<float*>(f) = value; break;
        case Target::Int: *static_cast<int*>(f) = static_cast<int>(std::lround(value)); break;
        case Target::Bool: *static_cast<bool*>(f) = value > 0.5f; break;
        case Target::Vector2: SetElement(*static_cast<Vector2*>(f), c.element, value); break;
        case Target::Vector3: SetElement(*static_cast<Vector3*>(f), c.element, value); break;
        case Target::Vector4: SetElement(*static_cast<Vector4*>(f), c.element, value); break;
        case Target::Colour: SetElement(*static_cast<Color*>(f), c.element, value); break;
        default: break;
    }
}

void AnimatedProperties::Apply(const std::vector<float>& values, const std::vector<uint8_t>& set,
                               const std::shared_ptr<LifeToken>& owner) {
    // A channel beyond the end of either array counts as not set.
    const size_t n = std::min({channels_.size(), values.size(), set.size()});
    // Held as Refs, because switching one object may destroy another still waiting in the list.
    std::vector<std::pair<Ref<GameObject>, bool>> switches;
    size_t k = 0;
    while (k < applyOrder_.size()) {
        const size_t index = static_cast<size_t>(applyOrder_[k]);
        const Channel& c = channels_[index];
        if (c.target > Target::LocalEuler) {
            ++k;
            if (index >= n || !set[index]) continue;
            if (c.target == Target::Active) {
                if (GameObject* g = c.object.get()) switches.emplace_back(g, values[index] > 0.5f);
            } else if (c.component) {
                WriteField(c, values[index]);
            }
            continue;
        }
        // A run of channels on the same transform value.
        auto* transform = static_cast<Transform*>(c.component.get());
        const Target target = c.target;
        // Starts from the current value so that elements without a set channel keep theirs: with
        // only x set to 5, (1, 2, 3) becomes (5, 2, 3).
        Vector3 v = !transform                        ? Vector3{}
                    : target == Target::LocalPosition ? transform->localPosition()
                    : target == Target::LocalScale    ? transform->localScale()
                                                      : transform->localEulerAngles();
        bool changed = false;
        for (; k < applyOrder_.size(); ++k) {
            const size_t j = static_cast<size_t>(applyOrder_[k]);
            const Channel& cj = channels_[j];
            if (cj.target != target || cj.component.get() != c.component.get()) break;
            // Unset channels still belong to the run and are stepped over.
            if (j >= n || !set[j]) continue;
            SetElement(v, cj.element, values[j]);
            changed = true;
        }
        // With nothing set, the transform is not written at all, so a value changed elsewhere
        // stays.
        if (!transform || !changed) continue;
        if (target == Target::LocalPosition) {
            transform->SetLocalPosition(v);
        } else if (target == Target::LocalScale) {
            transform->SetLocalScale(v);
        } else {
            transform->SetLocalEulerAngles(v);
        }
    }
    // Switching objects runs their enable and disable calls, which may do anything; the list is ours.
    for (auto& [object, active] : switches) {
        // Checked before each switch, since the previous one may have destroyed the animator and
        // this object with it. From here on the loop must not touch members. Without an owner, no
        // object is switched.
        if (!owner || !owner->object) return;
        // An object already in the wanted state is left alone.
        if (GameObject* g = object.get(); g && g->activeSelf() != active) g->SetActive(active);
    }
}

}  // namespace engine
