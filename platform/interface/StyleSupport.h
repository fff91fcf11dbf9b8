// Private to the interface kit: drawing simple controls with the Qt style
// inside a view's Draw.
#pragma once

#include "BRect.h"
#include "InterfaceDefs.h"
#include "SupportDefs.h"

class BView;

namespace style_support {

enum ControlKind { kPushButton, kCheckBox, kRadioButton };

// Draws a control of the kind over the view's bounds with the view's font;
// does nothing outside Draw.
void draw_control(BView* view, ControlKind kind, const char* label, bool on, bool pressed,
	bool enabled, bool focus, bool isDefault);
// The size a control of the kind needs for label with the view's font.
void preferred_size(const BView* view, ControlKind kind, const char* label, float* width,
	float* height);
// Draws a label in the room left of divider, placed there as align says and
// centred in the view's height; lighter when not enabled. No label, nothing.
// A sunken frame on rect in tints of the view colour: left and top edges in
// the shadow tint, right and bottom in the light tint, and rect inset by one
// in the inner tint. Leaves the high colour changed.
void draw_sunken_frame(BView* view, BRect rect, float shadow, float light, float inner);
void draw_divider_label(BView* view, const char* label, float divider, alignment align,
	bool enabled);

} // namespace style_support
