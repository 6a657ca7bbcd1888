"""A fixed set of engine processes, one per worker thread, that map work over many positions."""

import concurrent.futures
import threading


class Pool:
    """Worker threads, each with an engine of its own, started by start() at its first job."""

    def __init__(self, start, workers):
        self.start = start
        self.local = threading.local()
        self.engines = []
        self.lock = threading.Lock()
        self.executor = concurrent.futures.ThreadPoolExecutor(workers)

    def engine(self):
        """The calling thread's engine."""
        eng = getattr(self.local, "engine", None)
        if eng is None:
            eng = self.start()
            self.local.engine = eng
            with self.lock:
                self.engines.append(eng)
        return eng

    def map(self, func, items):
        """[func(engine, item) for each item], worked out side by side, in the order of items."""
        return list(self.executor.map(lambda item: func(self.engine(), item), items))

    def close(self):
        """Stops the threads and ends every engine."""
        self.executor.shutdown()
        for eng in self.engines:
            eng.close()
