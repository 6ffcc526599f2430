#pragma once

namespace engine {

// Registers the interface toolkit's components by the names content uses: "Canvas", "CanvasScaler",
// "RectTransform", "Image", "Text", "InputField", "Button", "Shadow", "Outline".
void RegisterCanvasComponents();

} // namespace engine
