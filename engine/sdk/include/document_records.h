// The document model that crosses the interface by pointer. The document module owns every
// object it hands out; its classes are declared by the document module's header.
#pragma once

class RtDocument;
class RtPage;
class RtAnnoBase;
