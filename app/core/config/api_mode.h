#pragma once

// The server-generation switch, evaluated on every call: the dotenv key
// USE_V2_API when present ("true" in any case, or "1"), else the stored
// "use_v2_api" (boolean true or the text "true"), else on.
bool useV2Api();
