// Replaced by the GUI description sources.
