// Private: the keyboard state the layer has seen, shared by the windows and
// modifiers()/get_key_info().
#pragma once

#include "SupportDefs.h"

namespace input_state {

void set_modifiers(uint32 modifiers);
uint32 current_modifiers();
void set_key_down(uint32 key, bool down);
bool is_key_down(uint32 key);
void clear();

} // namespace input_state
