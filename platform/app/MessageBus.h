// The per-user message bus between applications (sockets named after the
// signatures). BApplication registers the running program; BMessenger hands
// messages for other applications to message_bus_send.
#pragma once

#include "SupportDefs.h"

class BMessage;

// Delivers a copy of message to the running application of signature.
// B_BAD_PORT_ID when it cannot be reached.
status_t message_bus_send(const char* signature, const BMessage& message);
// True when an application of signature is running and listening.
bool message_bus_is_running(const char* signature);
// Makes this process reachable under signature (called by BApplication's
// constructor with the program's launch flags).
status_t message_bus_register(const char* signature, uint32 launchFlags);
// Ends what message_bus_register started (BApplication's destructor).
void message_bus_unregister();
