#pragma once

namespace Operations {

// Gives the schema the discovery services it consults but cannot depend on: the SAS-features
// filter that numbers IDENTIFY PHYSICAL DRIVE, and the storage-system collector with which a
// storage system finds its paths again; and the refresh of the write ledger, which reads the tree
// again after a write operation failed once a controller took some of its writes.
// Called when the module starts.
void InstallSchemaHooks();

} // namespace Operations
