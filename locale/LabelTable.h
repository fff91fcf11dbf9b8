// The built-in English label table and the lookup every visible text uses.
#pragma once

// 180 texts and a null end; entries "e<index>" are placeholders.
extern const char* eLabel[181];

enum { LABEL_COUNT = 180 };

// The current text of a label (translated by the loaded dictionary);
// "-nf-" for an index outside the label list.
const char* getLabel(int index);

// Whether a label is a placeholder ("e" followed by its own index) or the
// reserved entry 155.
bool IsPlaceholderLabel(int index);
