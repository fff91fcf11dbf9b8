#include "QueryMatcher.h"

#include <map>
#include <sys/stat.h>

#include "BNode.h"
#include "QueryNode.h"

namespace {

// Attributes of one node, read once each.
class NodeSource : public QueryAttrSource {
public:
	NodeSource(const std::string& path) : fPath(path), fNode(path.c_str()) {}

	// True when the node opened and is a file or folder of the volume.
	bool IsEntryOf(dev_t device) const
	{
		struct stat st;
		return fNode.InitCheck() == B_OK && fNode.GetStat(&st) == B_OK && st.st_dev == device
			&& (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
	}

	bool GetAttr(const std::string& name, QueryAttrValue* value) override
	{
		auto found = fCache.find(name);
		if (found != fCache.end()) {
			if (found->second.first)
				*value = found->second.second;
			return found->second.first;
		}
		QueryAttrValue read;
		bool present = Read(name, &read);
		fCache[name] = {present, read};
		if (present)
			*value = read;
		return present;
	}

private:
	bool Read(const std::string& name, QueryAttrValue* value)
	{
		if (name == "name") {
			size_t slash = fPath.rfind('/');
			value->type = B_STRING_TYPE;
			value->data = slash == std::string::npos ? fPath : fPath.substr(slash + 1);
			return true;
		}
		if (fNode.InitCheck() != B_OK)
			return false;
		attr_info info;
		if (fNode.GetAttrInfo(name.c_str(), &info) != B_OK || info.size < 0)
			return false;
		value->type = info.type;
		value->data.resize(size_t(info.size));
		ssize_t read = fNode.ReadAttr(name.c_str(), info.type, 0, value->data.data(),
			value->data.size());
		if (read < 0)
			return false;
		value->data.resize(size_t(read));
		return true;
	}

	std::string fPath;
	BNode fNode;
	std::map<std::string, std::pair<bool, QueryAttrValue>> fCache;
};

} // namespace

bool QueryMatcher::Matches(const QueryNode& tree, dev_t device, const std::string& path,
	bool* exists)
{
	NodeSource source(path);
	bool there = source.IsEntryOf(device);
	if (exists)
		*exists = there;
	return there && tree.Evaluate(source);
}
