#pragma once

// Test-only, never called by the product: the next bring-up attaches the allow-list again, for a case
// that has emptied the operation lists the earlier attachment filled.
void ForgetEngineAttachmentForTests();
