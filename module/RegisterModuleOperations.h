#pragma once

// The device model's module registration: declares the library event source, registers every
// (device type, operation class) pair of the device model's discover, read, association and basic
// write operations, and adds four status texts. Operation lists stay empty until operations are attached by name. Running it again adds
// nothing: known names and pairs are ignored, and each status row replaces its twin.
namespace Core {

void registerModuleOperations();

} // namespace Core
