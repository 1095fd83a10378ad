#pragma once

// The engine's built-in project settings: every setting the engine itself
// knows, with its default, flags and editor property information, plus one
// "input/" setting per built-in input action. Defining them in a fixed order
// gives them their built-in order numbers, which the property list follows.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class InputEvent;
class ProjectSettings;
template <typename T>
class Ref;

// The input map's built-in actions: action name (some with a feature suffix
// such as ".macos") to the action's default events, both in their order.
using BuiltinInputActions = HashMap<String, List<Ref<InputEvent>>>;

// Defines the built-in settings on p_settings, which must be freshly made
// (the settings store's constructor passes itself; a free-standing object
// can be filled the same way): the custom feature tags from the environment
// (outside the editor), then every built-in setting, with the input actions
// of p_builtin_actions after the audio settings (none when there is no input
// map yet, p_builtin_actions null), then the hidden prefix "input/".
// Returns the keys of the input-action settings in definition order: the
// input presets, which the editor shows as built-in, non-editable actions.
Vector<String> register_builtin_project_settings(ProjectSettings *p_settings, const BuiltinInputActions *p_builtin_actions);
