// Tests of the engine; cases are added here.
