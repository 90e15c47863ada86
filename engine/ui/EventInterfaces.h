/*
 * Declares one single-method interface per pointer event, so a component signs up for just the
 * events it implements. EventSystem sends some events by pointer to these methods and looks up
 * click and drag handlers by interface type.
 */
#pragma once

namespace engine {

class BaseEventData;
class PointerEventData;

// Components take pointer events by deriving from these; the event system finds them on the element under
// the pointer or its nearest ancestor that has one.
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

// Virtual inheritance gives a component that takes several events one shared IEventSystemHandler
// base, so converting to that base is not ambiguous.
class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Sent on press, before any movement, to the element that would take the drag.
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Sent on release for the element under the pointer, before the dragged element gets its
// OnEndDrag.
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(PointerEventData& eventData) = 0;
};

}  // namespace engine
