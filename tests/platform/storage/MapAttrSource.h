// The attributes of one imaginary file, kept in a map, for evaluating
// queries without files.
#pragma once

#include <map>
#include <string>

#include "QueryNode.h"

class MapAttrSource : public QueryAttrSource {
public:
	void Set(const char* name, type_code type, const std::string& data)
	{
		fAttrs[name] = QueryAttrValue{type, data};
	}

	bool GetAttr(const std::string& name, QueryAttrValue* value) override
	{
		auto found = fAttrs.find(name);
		if (found == fAttrs.end())
			return false;
		*value = found->second;
		return true;
	}

private:
	std::map<std::string, QueryAttrValue> fAttrs;
};
