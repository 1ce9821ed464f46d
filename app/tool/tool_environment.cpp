/*
 * Wires diagnostics to the default data folder, then builds the customer code's tag formats.
 */
#include "app/tool/tool_environment.h"

namespace tool {

ToolEnvironment::ToolEnvironment(int customerCode)
    : folder(platform::DataFolder::DefaultRoot()), diagnostics(folder, clock, shell), formats(diagnostics) {
    formats.BuildTagFormats(customerCode);
}

}  // namespace tool
