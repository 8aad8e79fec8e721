#pragma once

#include <QString>

// Handed to the billing summary request; changes nothing on the desktop.
enum class AndroidDistributionChannel { generic, officialWebsite, huawei, xiaomi, oppo, vivo };

// "AndroidDistributionChannel." followed by the member name.
QString toString(AndroidDistributionChannel channel);
QString channelName(AndroidDistributionChannel channel);
