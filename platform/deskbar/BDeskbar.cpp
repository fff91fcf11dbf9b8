#include "BDeskbar.h"

BDeskbar::BDeskbar() {}
BDeskbar::~BDeskbar() {}
bool BDeskbar::IsRunning() const { return false; }
status_t BDeskbar::AddItem(BView*, int32*) { return B_NO_TRAY; }
status_t BDeskbar::AddItem(entry_ref*, int32*) { return B_NOT_SUPPORTED; }
bool BDeskbar::HasItem(const char*) const { return false; }
status_t BDeskbar::RemoveItem(const char*) { return B_NAME_NOT_FOUND; }
int32 BDeskbar::CountItems() const { return 0; }
