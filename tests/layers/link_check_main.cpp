// The entry point of a layer's link check: the layer's whole library is linked in beside it, so
// every reference in the library must be met by the layers its row allows.
int main() {
  return 0;
}
