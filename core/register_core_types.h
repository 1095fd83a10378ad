#pragma once

// The core's registration phases. The main routine calls each one once per
// run, at fixed points of start-up and shutdown:
//
//   register_core_types             right after the Engine object exists
//   register_core_settings          right after the ProjectSettings object exists
//   register_early_core_singletons  after the project settings were read
//   register_core_extensions        after the modules' core level
//   register_core_singletons        in the second stage, after the servers
//   unregister_core_extensions      at shutdown (and on a failed first stage)
//   unregister_core_types           last, after the Engine object is gone
//
// The phases only order calls into other units; none of them is re-entrant.

// String names, global constants, value-type tables, the core classes, the
// core resource formats, the core objects, the native structures and the
// worker pool.
void register_core_types();
// Defines the core project settings with their defaults and hints.
void register_core_settings();
// Publishes the singletons the modules may need at their core level.
void register_early_core_singletons();
// Sets up the extension interface, loads the project's extensions and
// initialises them at the core level.
void register_core_extensions();
// Publishes the remaining core singletons.
void register_core_singletons();
// Deinitialises the core-level extensions (when they were initialised) and
// clears the extension interface.
void unregister_core_extensions();
// Deletes or releases everything register_core_types made, then clears the
// process-wide tables, reporting what leaked.
void unregister_core_types();
