/* A Windows program that does nothing: what starting any program costs under Wine. */
int main(void) { return 0; }
