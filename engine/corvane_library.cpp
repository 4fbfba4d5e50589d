// The engine library is linked from the subsystem archives; this unit only gives the
// shared object a translation unit of its own.
