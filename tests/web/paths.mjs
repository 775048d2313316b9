import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

// The repository's root, two folders above this one.
export const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
