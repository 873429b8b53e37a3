// The precompiled header of the tests is built with this file; it has nothing of its own.
