// joblist: the queued jobs of every neighbour, and deleting one.
