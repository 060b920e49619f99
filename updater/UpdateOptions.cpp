#include "updater/UpdateOptions.h"

namespace updater {

namespace {
bool isKeyword(const QStringList& parameters, int index, const char* keyword) {
    return parameters.value(index).toUpper() == QLatin1String(keyword);
}
} // namespace

UpdateOptions parseUpdateArguments(const QStringList& parameters) {
    UpdateOptions options;
    options.hasParameters = !parameters.isEmpty();
    options.Port_Param = parameters.value(0);
    options.Write_Firm = isKeyword(parameters, 1, "FW");
    options.Read_Firm = options.Write_Firm && isKeyword(parameters, 2, "FR");
    options.Write_Proj = isKeyword(parameters, 3, "PW");
    options.Read_Proj = options.Write_Proj && isKeyword(parameters, 4, "PR");
    options.Master_Folder = parameters.value(5);
    options.Bin_Folder = parameters.value(6);
    return options;
}

} // namespace updater
