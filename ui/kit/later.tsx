/**
 * A component whose code loads the first time it is drawn, so that the home screen does not wait
 * for the editor's code (or a dialog's). Until it has loaded it draws `fallback`.
 */
import { lazy, Suspense, type ComponentType, type ReactNode } from 'react';

export function later<P extends object>(load: () => Promise<ComponentType<P>>, fallback: ReactNode = null): ComponentType<P> {
  const Lazy = lazy(async () => ({ default: await load() }));
  return function Later(props: P) {
    return (
      <Suspense fallback={fallback}>
        <Lazy {...props} />
      </Suspense>
    );
  };
}
