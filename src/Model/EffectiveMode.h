#pragma once

/// The operating mode in force: normal only when Accessibility may really be used.
enum class EffectiveMode { strict, normal };
