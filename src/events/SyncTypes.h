#pragma once
// Makes the synchronised components known to the reflection registry, so content can add them by name
// and set their fields.

void RegisterSyncTypes();
