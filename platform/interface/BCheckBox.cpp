/*
 * Sets up MarkControl with the check mark and supplies the value that follows a click.
 */
#include "BCheckBox.h"

#include "BMessage.h"

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: MarkControl(Mark::kCheck, frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::BCheckBox(BMessage* archive) : MarkControl(Mark::kCheck, archive) {}

BCheckBox::~BCheckBox() = default;

BArchivable* BCheckBox::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BCheckBox"))
		return nullptr;
	return new BCheckBox(archive);
}

// A value other than B_CONTROL_ON, such as 2, counts as off and so becomes B_CONTROL_ON.
int32 BCheckBox::ClickedValue() const
{
	return Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON;
}

B_REGISTER_ARCHIVABLE(BCheckBox);
