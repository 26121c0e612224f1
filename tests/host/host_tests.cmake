# Host tests: unit (pure functions), window (Xvfb).
