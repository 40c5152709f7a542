/* Preloaded into the card by the whole-run leak test: dlclose() leaves every library loaded.
 * A system library that keeps a block in its own globals until the process ends (Mesa's software
 * rasterizer does, on some CPUs) would otherwise be unloaded by SDL at shutdown, and LeakSanitizer,
 * which looks for pointers only in what is still mapped at exit, would report that block as a
 * leak with an unreadable stack. Blocks that nothing holds are still reported, ours among them.
 * Usage: LD_PRELOAD=libkeep_libraries_shim.so <program> */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
