/*
 * Ties each component type of the toolkit to the string content uses for it, so changing a string
 * breaks content written with the old one.
 */
#include "engine/canvas/CanvasComponents.h"

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/TextEffect.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterCanvasComponents() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Register<Canvas>("Canvas");
    r.Register<CanvasScaler>("CanvasScaler");
    r.Register<RectTransform>("RectTransform");
    r.Register<Image>("Image");
    r.Register<Text>("Text");
    // A binding finds its operation by this string; without the entry, a binding to it would be
    // reported and left out.
    r.Register<InputField>("InputField").Operation("ActivateInputField", &InputField::ActivateInputField);
    r.Register<Button>("Button");
    r.Register<Shadow>("Shadow");
    r.Register<Outline>("Outline");
}

} // namespace engine
