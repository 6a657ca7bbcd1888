#!/usr/bin/env python3
"""Long and hostile sessions (being written)."""
