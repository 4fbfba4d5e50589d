// The default last-release hook, compiled here once for both lock types (see the header).
#include "engine/base/reference_control.h"

template class CReferenceControlT<CMutexWrapper>;
template class CReferenceControlT<CSingleThreadMutexWrapper>;
