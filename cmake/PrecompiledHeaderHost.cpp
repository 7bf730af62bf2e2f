// Compiled only so that its target produces the precompiled header other targets reuse.
