// Objects that can be stored in a BMessage and made again from it.
// An archive carries the field "class" (the class names, most derived first)
// and may carry "add_on" (the signature of the program that holds the code).
#pragma once

#include "SupportDefs.h"

class BMessage;

class BArchivable {
public:
	BArchivable();
	explicit BArchivable(BMessage* from);
	virtual ~BArchivable();

	// Adds this object's class name to "class".
	virtual status_t Archive(BMessage* into, bool deep = true) const;
	static BArchivable* Instantiate(BMessage* from);
};

typedef BArchivable* (*instantiation_func)(BMessage*);

// The registry of classes that can be made from an archive.
bool register_instantiation_func(const char* className, instantiation_func func);
instantiation_func find_instantiation_func(const char* className);
instantiation_func find_instantiation_func(BMessage* archive);

// True when className is one of the archive's "class" entries (the class
// names, and any name the archive's own Archive added); otherwise false and
// errno is B_MISMATCHED_VALUES.
bool validate_instantiation(BMessage* from, const char* className);

// Makes the object an archive describes through the registry; null when the
// class is unknown or the archive malformed.
BArchivable* instantiate_object(BMessage* from);

// Registers Class::Instantiate under the class's name at start-up.
#define B_REGISTER_ARCHIVABLE(Class) \
	static const bool Class##_archivable_registered = \
		register_instantiation_func(#Class, &Class::Instantiate)
