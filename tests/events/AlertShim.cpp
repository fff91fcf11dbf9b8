// Until the alert of the interface kit is built: records the alerts.
#include <string>
#include <vector>

std::vector<std::pair<std::string, std::string>> gShimAlerts;

void AnyAlert(const char* text, const char* button)
{
	gShimAlerts.emplace_back(text ? text : "", button ? button : "");
}
