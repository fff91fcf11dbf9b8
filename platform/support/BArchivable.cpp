/*
 * Keeps a process-wide table from class names to functions that make objects, and reads and writes
 * the "class" entries of archives. Classes enter themselves in the table, usually from static
 * initializers. instantiate_object then takes the first "class" entry, looks it up and hands the
 * whole archive to the function found.
 */
#include "BArchivable.h"

#include <cerrno>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "BMessage.h"

namespace {

struct Registry {
	std::mutex lock;
	std::map<std::string, instantiation_func> functions;
};

Registry& registry()
{
	// Made on first use and not deleted, so static initializers can register in whatever order
	// they run and lookups still work while the program exits.
	static Registry* instance = new Registry;
	return *instance;
}

std::string demangled_name(const std::type_info& type)
{
	int status = 0;
	// __cxa_demangle allocates its result with malloc, hence std::free as the deleter. When it
	// fails, the raw type name is used.
	std::unique_ptr<char, void (*)(void*)> name(
		abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
	return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// The archive's most derived class, or null.
const char* first_class(BMessage* archive)
{
	const char* name = nullptr;
	if (archive == nullptr || archive->FindString("class", 0, &name) != B_OK)
		return nullptr;
	return name;
}

} // namespace

BArchivable::BArchivable() {}

BArchivable::BArchivable(BMessage* from) {}

BArchivable::~BArchivable() {}

status_t BArchivable::Archive(BMessage* into, bool deep) const
{
	if (into == nullptr)
		return B_BAD_VALUE;
	// typeid of *this gives the dynamic type, so a derived object that calls this base method
	// records its own class.
	return into->AddString("class", demangled_name(typeid(*this)).c_str());
}

BArchivable* BArchivable::Instantiate(BMessage* from)
{
	return nullptr;
}

bool register_instantiation_func(const char* className, instantiation_func func)
{
	if (className == nullptr || className[0] == '\0' || func == nullptr)
		return false;
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	// A second registration under the same name replaces the first.
	r.functions[className] = func;
	return true;
}

instantiation_func find_instantiation_func(const char* className)
{
	if (className == nullptr)
		return nullptr;
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	auto it = r.functions.find(className);
	return it == r.functions.end() ? nullptr : it->second;
}

instantiation_func find_instantiation_func(BMessage* archive)
{
	return find_instantiation_func(first_class(archive));
}

bool validate_instantiation(BMessage* from, const char* className)
{
	// Any entry counts: an archive may name, after its class, the name under
	// which its program knows it (a tray item's own class entry).
	const char* name = nullptr;
	for (int32 i = 0; from != nullptr && className != nullptr
		&& from->FindString("class", i, &name) == B_OK; i++) {
		if (name != nullptr && std::string(name) == className)
			return true;
	}
	// A null archive or class name skips the loop and also ends here.
	errno = B_MISMATCHED_VALUES;
	return false;
}

BArchivable* instantiate_object(BMessage* from)
{
	const char* name = first_class(from);
	if (name == nullptr) {
		errno = B_BAD_VALUE;
		return nullptr;
	}
	instantiation_func func = find_instantiation_func(name);
	if (func == nullptr) {
		errno = B_BAD_VALUE;
		return nullptr;
	}
	// Cleared before the call, so an errno set by func reaches the caller.
	errno = B_OK;
	return func(from);
}
