#pragma once

namespace Operations {

// Gives the schema the discovery services it consults but cannot depend on: the SAS-features
// filter that numbers IDENTIFY PHYSICAL DRIVE. Called when the module starts.
void InstallSchemaHooks();

} // namespace Operations
