/** The root screen. */
export function Workspace() {
  return <main className="p-8">Tessaly</main>;
}
