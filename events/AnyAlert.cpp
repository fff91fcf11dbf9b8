/*
 * Allocates the alert on the heap, since it outlives this call and deletes itself once closed.
 */
#include "AlarmScan.h"

#include "BAlert.h"

void AnyAlert(const char* text, const char* button)
{
	BAlert* alert = new BAlert("AgendoInfo", text, button, nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	alert->Go(nullptr);
}
